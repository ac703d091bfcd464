/* A keyboard for tests on a wlroots compositor (sway): one virtual keyboard that sends one
 * whole xkb keymap of the layout given (cz by default) once, then takes commands on its
 * standard input, one a line, and answers each with "ok" once the compositor has had its
 * keys:
 *     key ctrl+s      the keys down in order, then up in reverse order
 *     down 3          keys down only (held), and "up 3" lets them go
 * A name is a modifier (shift, ctrl, alt, altgr, super) or an X keysym name ("a", "3",
 * "Up", "F4", "dead_acute", "KP_3"); a keysym that needs Shift or AltGr on the layout gets
 * them pressed around it. The keymap goes once: a compositor hands every new keymap to the
 * clients, and a client may drop the first key after one. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#define MAX_KEYS 16

static struct wl_seat *seat;
static struct zwp_virtual_keyboard_manager_v1 *manager;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void globalRemove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {global, globalRemove};

static struct wl_display *display;
static struct zwp_virtual_keyboard_v1 *keyboard;
static struct xkb_context *context;
static struct xkb_keymap *keymap;
/* The keyboard's own state: the compositor takes the modifiers of a virtual keyboard from
 * its modifiers requests, not from its keys, so they are sent after each key as a real
 * keyboard's would be. */
static struct xkb_state *state;

static uint32_t now(void) {
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return (uint32_t)(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

/* The key (an xkb keycode) and shift level that type sym on the first layout, lowest level first. */
static int findKey(xkb_keysym_t sym, xkb_keycode_t *code, xkb_level_index_t *level) {
    for (xkb_level_index_t l = 0; l < 4; ++l) {
        for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); ++k) {
            const xkb_keysym_t *syms = NULL;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, k, 0, l, &syms);
            if (count == 1 && syms[0] == sym) {
                *code = k;
                *level = l;
                return 1;
            }
        }
    }
    return 0;
}

static const struct {
    const char *name;
    const char *keysym;
} modifiers[] = {
    {"shift", "Shift_L"}, {"ctrl", "Control_L"}, {"alt", "Alt_L"}, {"altgr", "ISO_Level3_Shift"}, {"super", "Super_L"},
};

static int keyOfSym(const char *name, xkb_keycode_t *code, xkb_level_index_t *level) {
    xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
    return sym != XKB_KEY_NoSymbol && findKey(sym, code, level);
}

/* The keys that name stands for, in the order they go down: the level's modifiers, then the key. */
static int keysFor(const char *name, xkb_keycode_t *keys, int *count) {
    for (size_t i = 0; i < sizeof modifiers / sizeof modifiers[0]; ++i) {
        if (strcmp(name, modifiers[i].name) == 0) {
            xkb_level_index_t level;
            if (!keyOfSym(modifiers[i].keysym, &keys[*count], &level)) return 0;
            ++*count;
            return 1;
        }
    }
    xkb_keycode_t code;
    xkb_level_index_t level;
    if (!keyOfSym(name, &code, &level)) return 0;
    if (level & 1) keysFor("shift", keys, count);
    if (level & 2) keysFor("altgr", keys, count);
    keys[(*count)++] = code;
    return 1;
}

static void sendKey(xkb_keycode_t code, int down) {
    /* The protocol carries evdev codes, 8 below xkb's. */
    zwp_virtual_keyboard_v1_key(keyboard, now(), code - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (xkb_state_update_key(state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP) == 0) return;
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

/* One command line; 0 when it is not understood. */
static int run(char *line) {
    char *arguments = strchr(line, ' ');
    if (!arguments) return 0;
    *arguments++ = '\0';
    const int down = strcmp(line, "key") == 0 || strcmp(line, "down") == 0;
    const int up = strcmp(line, "key") == 0 || strcmp(line, "up") == 0;
    if (!down && !up) return 0;
    xkb_keycode_t keys[MAX_KEYS];
    int count = 0;
    for (char *name = strtok(arguments, "+"); name; name = strtok(NULL, "+")) {
        if (count > MAX_KEYS - 3 || !keysFor(name, keys, &count)) return 0;
    }
    if (down)
        for (int i = 0; i < count; ++i) sendKey(keys[i], 1);
    if (up)
        for (int i = count - 1; i >= 0; --i) sendKey(keys[i], 0);
    return wl_display_roundtrip(display) >= 0;
}

static int sendKeymap(const char *layout) {
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const struct xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    char *text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    state = keymap ? xkb_state_new(keymap) : NULL;
    if (!text || !state) return 0;
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    int written = fd >= 0 && write(fd, text, size) == (ssize_t)size;
    free(text);
    if (written) zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    if (fd >= 0) close(fd);
    return written;
}

int main(int argc, char **argv) {
    setvbuf(stdout, NULL, _IOLBF, 0);
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtualkeyboard: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !manager) {
        fprintf(stderr, "virtualkeyboard: the compositor has no seat or no virtual keyboards\n");
        return 1;
    }
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    if (!sendKeymap(argc > 1 ? argv[1] : "cz")) {
        fprintf(stderr, "virtualkeyboard: no keymap for that layout\n");
        return 1;
    }
    /* A lone Shift makes this the seat's keyboard: its keymap reaches the clients now. */
    char warmUp[] = "key shift";
    if (!run(warmUp)) return 1;
    printf("ready\n");
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        printf(run(line) ? "ok\n" : "error\n");
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return 0;
}
