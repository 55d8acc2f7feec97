/*
 * Returns the program's single data module, built on first call and kept until exit.
 */
#include "engine/validation/TQVNDB.h"

TQVNDB& QVNDB() {
    static TQVNDB module;
    return module;
}
