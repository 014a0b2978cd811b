// Must not compile: the disc sees no header of the dialogue.
#include "dialogue/console.h"
