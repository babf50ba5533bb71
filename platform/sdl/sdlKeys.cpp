// SDL key codes to the handheld's virtual-key codes: letters and digits are
// their ASCII capitals, the rest come from a table. Left and right modifier
// keys both give the generic code, as the handheld's keyboard driver does.
#include "platform/sdl/sdlKeys.h"

namespace {

struct keyPair {
    SDL_Keycode sdl;
    uint32_t virtualKey;
};

const keyPair keyTable[] = {
    {SDLK_BACKSPACE, 0x08},                         // VK_BACK
    {SDLK_TAB, 0x09},                               // VK_TAB
    {SDLK_RETURN, 0x0D},                            // VK_RETURN
    {SDLK_KP_ENTER, 0x0D},     {SDLK_LSHIFT, 0x10}, // VK_SHIFT
    {SDLK_RSHIFT, 0x10},       {SDLK_LCTRL, 0x11},  // VK_CONTROL
    {SDLK_RCTRL, 0x11},        {SDLK_LALT, 0x12},   // VK_MENU
    {SDLK_RALT, 0x12},         {SDLK_PAUSE, 0x13},  // VK_PAUSE
    {SDLK_CAPSLOCK, 0x14},                          // VK_CAPITAL
    {SDLK_ESCAPE, 0x1B},                            // VK_ESCAPE
    {SDLK_SPACE, 0x20},                             // VK_SPACE
    {SDLK_PAGEUP, 0x21},                            // VK_PRIOR
    {SDLK_PAGEDOWN, 0x22},                          // VK_NEXT
    {SDLK_END, 0x23},                               // VK_END
    {SDLK_HOME, 0x24},                              // VK_HOME
    {SDLK_LEFT, 0x25},                              // VK_LEFT
    {SDLK_UP, 0x26},                                // VK_UP
    {SDLK_RIGHT, 0x27},                             // VK_RIGHT
    {SDLK_DOWN, 0x28},                              // VK_DOWN
    {SDLK_INSERT, 0x2D},                            // VK_INSERT
    {SDLK_DELETE, 0x2E},                            // VK_DELETE
    {SDLK_KP_MULTIPLY, 0x6A},  {SDLK_KP_PLUS, 0x6B},   {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E},    {SDLK_KP_DIVIDE, 0x6F}, {SDLK_F1, 0x70}, // VK_F1 .. VK_F12
    {SDLK_F2, 0x71},           {SDLK_F3, 0x72},        {SDLK_F4, 0x73},
    {SDLK_F5, 0x74},           {SDLK_F6, 0x75},        {SDLK_F7, 0x76},
    {SDLK_F8, 0x77},           {SDLK_F9, 0x78},        {SDLK_F10, 0x79},
    {SDLK_F11, 0x7A},          {SDLK_F12, 0x7B},       {SDLK_NUMLOCKCLEAR, 0x90}, // VK_NUMLOCK
    {SDLK_SCROLLLOCK, 0x91},                                                      // VK_SCROLL
    {SDLK_SEMICOLON, 0xBA},                                                       // VK_OEM_1
    {SDLK_EQUALS, 0xBB},                                                          // VK_OEM_PLUS
    {SDLK_COMMA, 0xBC},                                                           // VK_OEM_COMMA
    {SDLK_MINUS, 0xBD},                                                           // VK_OEM_MINUS
    {SDLK_PERIOD, 0xBE},                                                          // VK_OEM_PERIOD
    {SDLK_SLASH, 0xBF},                                                           // VK_OEM_2
    {SDLK_BACKQUOTE, 0xC0},                                                       // VK_OEM_3
    {SDLK_LEFTBRACKET, 0xDB},                                                     // VK_OEM_4
    {SDLK_BACKSLASH, 0xDC},                                                       // VK_OEM_5
    {SDLK_RIGHTBRACKET, 0xDD},                                                    // VK_OEM_6
    {SDLK_QUOTE, 0xDE},                                                           // VK_OEM_7
};

} // namespace

uint32_t sdlVirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return uint32_t(key);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 0x61 + uint32_t(key - SDLK_KP_1); // VK_NUMPAD1 ..
    if (key == SDLK_KP_0)
        return 0x60; // VK_NUMPAD0
    for (const keyPair& pair : keyTable) {
        if (pair.sdl == key)
            return pair.virtualKey;
    }
    return 0;
}
