// File-name parts, program launching, parameters and the environment.
#pragma once

// Registers filename_name ... environment_get_variable in their fixed order.
void InitFileNameFunctions();
