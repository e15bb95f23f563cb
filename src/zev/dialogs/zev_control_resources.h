// The bitmaps the control classes load by resource number, drawn by the module itself.
#pragma once

// The tree box's folder pictures: four 16 x 16 images on white (the transparent colour):
// 0 a closed folder, 1 an open folder, 2 a selected entry, 3 an entry.
constexpr unsigned IDB_FOLDERS = 5030;
constexpr int FOLDER_IMAGE_WIDTH = 16;
constexpr int FOLDER_IMAGE_FOLDER = 0;
constexpr int FOLDER_IMAGE_SELECTED_ENTRY = 2;
constexpr int FOLDER_IMAGE_ENTRY = 3;

// Registers the bitmaps once (later calls do nothing).
void zev_register_control_resources();
