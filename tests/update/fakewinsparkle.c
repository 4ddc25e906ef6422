/* A stand-in for the update library: exports the library's entry points (all of them, or all
 * but one when FAKE_SPARKLE_LEAVE_OUT_CHECK_UI is defined) and appends one line per call to the
 * file named by FAKE_SPARKLE_LOG: the entry point's name, then its arguments joined by '|'.
 * Loading and unloading the library are logged as "load" and "unload". Two extra functions let
 * a test act as the library: ask the can-shutdown callback and request the shutdown. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wchar.h>

#define EXPORT __attribute__((visibility("default")))

typedef int (*can_shutdown_t)(void);
typedef void (*shutdown_request_t)(void);

static can_shutdown_t g_can_shutdown;
static shutdown_request_t g_shutdown_request;

static void log_line(const char* name, const char* args)
{
    const char* path = getenv("FAKE_SPARKLE_LOG");
    if (!path)
        return;
    FILE* f = fopen(path, "a");
    if (!f)
        return;
    if (args)
        fprintf(f, "%s %s\n", name, args);
    else
        fprintf(f, "%s\n", name);
    fclose(f);
}

/* Appends a wide text as UTF-8. */
static void append_wide(char* out, size_t size, const wchar_t* text)
{
    size_t n = strlen(out);
    for (; text && *text && n + 5 < size; ++text) {
        unsigned long c = (unsigned long)*text;
        if (c < 0x80) {
            out[n++] = (char)c;
        } else if (c < 0x800) {
            out[n++] = (char)(0xc0 | (c >> 6));
            out[n++] = (char)(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out[n++] = (char)(0xe0 | (c >> 12));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3f));
            out[n++] = (char)(0x80 | (c & 0x3f));
        } else {
            out[n++] = (char)(0xf0 | (c >> 18));
            out[n++] = (char)(0x80 | ((c >> 12) & 0x3f));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3f));
            out[n++] = (char)(0x80 | (c & 0x3f));
        }
    }
    out[n] = '\0';
}

__attribute__((constructor)) static void on_load(void) { log_line("load", NULL); }
__attribute__((destructor)) static void on_unload(void) { log_line("unload", NULL); }

EXPORT void win_sparkle_init(void) { log_line("win_sparkle_init", NULL); }
EXPORT void win_sparkle_cleanup(void) { log_line("win_sparkle_cleanup", NULL); }
EXPORT void win_sparkle_set_appcast_url(const char* url) { log_line("win_sparkle_set_appcast_url", url); }
EXPORT int win_sparkle_set_dsa_pub_pem(const char* pem)
{
    log_line("win_sparkle_set_dsa_pub_pem", pem);
    return 1;
}

EXPORT void win_sparkle_set_app_details(const wchar_t* company, const wchar_t* app, const wchar_t* version)
{
    char args[1024] = "";
    append_wide(args, sizeof args, company);
    strcat(args, "|");
    append_wide(args, sizeof args, app);
    strcat(args, "|");
    append_wide(args, sizeof args, version);
    log_line("win_sparkle_set_app_details", args);
}

EXPORT void win_sparkle_set_http_header(const char* name, const char* value)
{
    (void)value;
    log_line("win_sparkle_set_http_header", name);
}

EXPORT void win_sparkle_set_registry_path(const char* path) { log_line("win_sparkle_set_registry_path", path); }
EXPORT void win_sparkle_set_automatic_check_for_updates(int state)
{
    (void)state;
    log_line("win_sparkle_set_automatic_check_for_updates", NULL);
}
EXPORT int win_sparkle_get_automatic_check_for_updates(void)
{
    log_line("win_sparkle_get_automatic_check_for_updates", NULL);
    return 0;
}
EXPORT void win_sparkle_set_update_check_interval(int interval)
{
    (void)interval;
    log_line("win_sparkle_set_update_check_interval", NULL);
}
EXPORT int win_sparkle_get_update_check_interval(void)
{
    log_line("win_sparkle_get_update_check_interval", NULL);
    return 0;
}
EXPORT time_t win_sparkle_get_last_check_time(void)
{
    log_line("win_sparkle_get_last_check_time", NULL);
    return -1;
}
EXPORT void win_sparkle_set_can_shutdown_callback(can_shutdown_t callback)
{
    g_can_shutdown = callback;
    log_line("win_sparkle_set_can_shutdown_callback", callback ? "set" : "null");
}
EXPORT void win_sparkle_set_shutdown_request_callback(shutdown_request_t callback)
{
    g_shutdown_request = callback;
    log_line("win_sparkle_set_shutdown_request_callback", callback ? "set" : "null");
}
#ifndef FAKE_SPARKLE_LEAVE_OUT_CHECK_UI
EXPORT void win_sparkle_check_update_with_ui(void) { log_line("win_sparkle_check_update_with_ui", NULL); }
#endif

/* The test's side: what the library would do when it has found an update. */
EXPORT int fake_sparkle_ask_can_shutdown(void) { return g_can_shutdown ? g_can_shutdown() : -1; }
EXPORT void fake_sparkle_request_shutdown(void)
{
    if (g_shutdown_request)
        g_shutdown_request();
}
