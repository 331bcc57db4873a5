// The programs' icons, for the web app manifest and the desktop menus: each
// shows what its program shows, drawn at any size with the programs' own images.
#pragma once

#include "picture.h"

// The room from its centre, the crosshair over the far wall.
Picture drawMaskingIcon(int size);

// The viewer's picture on its square, on black.
Picture drawTextureIcon(int size);
