#pragma once

#include <QIcon>

// The six images of the object tree: an item of level L shows image L, a device marked faulty
// shows image TREE_IMAGE_DEV_FAULT. Images 3 to 5 are 0 to 2 drawn in red tones.
enum ETreeImage : int
{
    TREE_IMAGE_OBJ = 0,        // a building
    TREE_IMAGE_NET = 1,        // a group of three cubes
    TREE_IMAGE_DEV = 2,        // a regulator
    TREE_IMAGE_OBJ_FAULT = 3,
    TREE_IMAGE_NET_FAULT = 4,
    TREE_IMAGE_DEV_FAULT = 5,
};
constexpr int TREE_IMAGE_COUNT = 6;

// The toolbar's images besides the three of the tree.
enum class EToolImage
{
    Delete,      // a red cross
    Properties,  // a form
    Open,        // an open folder
};

// Drawn by code at whatever size and scale is asked for.
QIcon TreeImage(int index);
QIcon ToolImage(EToolImage image);
