// The enhance window's tool images, drawn as vector shapes at whatever size and device
// pixel ratio the screen asks for, so they stay sharp on HiDPI screens.
//   0 open, 1 save, 2 save as, 3 exit, 4 undo, 5 redo, 6 resize, 7 rotate, 8 flip,
//   9 scroll tool, 10 crop tool
#pragma once

#include <QIcon>

namespace folivo::enhance {

inline constexpr int kToolImageCount = 11;

// The image of index (0 to 10); a null icon for any other index.
QIcon ToolImage(int index);

} // namespace folivo::enhance
