/* For checking LV2 editors in Debian's Audacity 3.2.4, which sets SUIL_MODULE_DIR to an empty path
 * when it starts its LV2 support, so that suil finds none of its wrappers and every X11 editor
 * falls back to Audacity's generic controls. Preloaded, it ignores that empty value and keeps the
 * folder given in the environment.
 *
 *   cc -shared -fPIC -o keep-suil-module-dir.so keep-suil-module-dir.c -ldl
 *   SUIL_MODULE_DIR=/usr/lib/x86_64-linux-gnu/suil-0 LD_PRELOAD=$PWD/keep-suil-module-dir.so audacity
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

int setenv(const char* name, const char* value, int overwrite)
{
    static int (*next)(const char*, const char*, int);
    if (next == NULL)
        next = (int (*)(const char*, const char*, int)) dlsym(RTLD_NEXT, "setenv");
    if (strcmp(name, "SUIL_MODULE_DIR") == 0 && value[0] == '\0' && getenv(name) != NULL)
        return 0;
    return next(name, value, overwrite);
}
