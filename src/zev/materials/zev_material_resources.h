// The material picker's resources, authored by the module: the dialog template and the tree's
// icon strip.
#pragma once

// Registers them once (later calls do nothing).
void zev_register_material_resources();
