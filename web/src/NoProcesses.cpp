// A page starts no processes: the desktop's reminders (a notification command) find none to run
// and say so in the log, as on a desktop without the command.
#include <cerrno>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
