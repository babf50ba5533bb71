/* gifdigest-plugin PLUGIN FILE: loads the plugin with dlopen and has it
 * print FILE's frame digests. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: gifdigest-plugin PLUGIN FILE\n");
        return 2;
    }
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        fprintf(stderr, "gifdigest-plugin: %s\n", dlerror());
        return 1;
    }
    int (*digest)(const char*) = (int (*)(const char*))dlsym(plugin, "consumerPluginDigest");
    int status = digest ? digest(argv[2]) : 1;
    fflush(stdout);
    dlclose(plugin);
    return status;
}
