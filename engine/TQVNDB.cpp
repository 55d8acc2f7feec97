/*
 * Gives one program-wide TQVNDB, built on the first call.
 */
#include "engine/TQVNDB.h"

TQVNDB& QVNDB() {
    static TQVNDB module;
    return module;
}
