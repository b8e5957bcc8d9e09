// The process-wide current market time.
#include "core/current_packed_time.h"

PackedDateTime CurrentPackedTime = PackedDateTime::FromValue(0);
