// One header of another folder, compiled with only a library's include roots: the
// build test that includes it expects it to compile where the library may depend on
// that folder, and to find no such header where the include would run upward.
#include LAYER_PROBE_HEADER
