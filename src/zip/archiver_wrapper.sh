#!/bin/sh
# "7z.exe" of the module's folder: the archiver the module starts to pack and unpack folders.
# It runs Debian's 7z and passes its exit status on.
exec 7z "$@"
