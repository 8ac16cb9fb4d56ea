// Loaded ahead of the C library (LD_PRELOAD) into a test program, makes every file lock fail as it
// does where the file system's lock service is down: flock gives ENOLCK.

#include <cerrno>

extern "C" int flock(int, int) {
    errno = ENOLCK;
    return -1;
}
