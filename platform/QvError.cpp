#include "platform/QvError.h"
