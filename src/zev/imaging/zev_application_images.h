// The image archives that the loaders of application pictures keep open from call to call.
#pragma once

#include "platform/cstring.h"

class cl_zip_file;

// The archive object for an application's pictures: one for the common application "comm" and
// one that every other application shares. They live in the application object (a pair of the
// process's own when there is none) and hold the archive they opened last.
cl_zip_file& zev_image_zip_file(const CString& application);
