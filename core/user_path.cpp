// The user folder, set at start-up and read by every layer.
#include "core/user_path.h"

char UserPath[260] = "";
