/*
 * Turns a broken invariant into a thrown Panic carrying the message.
 */
#include "error.h"

namespace tamric {

void panic(const std::string& message) { throw Panic(message); }

}  // namespace tamric
