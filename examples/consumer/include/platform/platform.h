/* The consumer's own platform/platform.h: a program's own folder names
 * must not clash with anything the library's headers include. */
#ifndef CONSUMER_PLATFORM_H
#define CONSUMER_PLATFORM_H
#define CONSUMER_PLATFORM_NAME "consumer"
#endif
