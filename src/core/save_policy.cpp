/*
 * Picks the level from the object count; exactly 2500 gives 4.
 */
#include "core/save_policy.h"

namespace quorel {

int garbage_level_for(int object_count) {
  return object_count <= GARBAGE_FULL_MAX_OBJECTS ? 4 : 2;
}

}  // namespace quorel
