#!/usr/bin/env python3
"""zip_folder.py [--no-programs] <folder> <zip> <top folder name> <epoch>

Packs every file under <folder> into <zip>, under one top folder, so that
the same files give the same bytes whoever packs them and when: entries in
sorted order, each folder before its files; every time <epoch> (in UTC, as
a ZIP's DOS time has no zone); folders and files with an execute bit 0755,
other files 0644, whatever the packer's umask (--no-programs: every file
0644); no owner, no extra fields; deflated at level 9.
"""
import os
import sys
import time
import zipfile


def entry(name, epoch, mode):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(epoch)[:6])
    info.create_system = 3  # Unix, so that the modes count
    info.external_attr = mode << 16
    return info


def main():
    arguments = sys.argv[1:]
    programs = True
    if arguments[:1] == ["--no-programs"]:
        programs = False
        arguments = arguments[1:]
    if len(arguments) != 4:
        sys.exit("usage: " + __doc__.strip().splitlines()[0])
    folder, output, top, epoch = arguments[0], arguments[1], arguments[2], int(arguments[3])
    # A ZIP's DOS time begins in 1980.
    epoch = max(epoch, 315532800)
    names = []
    for parent, folders, files in os.walk(folder):
        folders.sort()
        relative = os.path.relpath(parent, folder)
        prefix = top if relative == "." else f"{top}/{relative.replace(os.sep, '/')}"
        names.append((prefix + "/", None))
        for name in sorted(files):
            names.append((f"{prefix}/{name}", os.path.join(parent, name)))
    with zipfile.ZipFile(output, "w") as archive:
        for name, path in names:
            if path is None:
                archive.writestr(entry(name, epoch, 0o040755), b"")
            else:
                mode = 0o100755 if programs and os.stat(path).st_mode & 0o111 else 0o100644
                with open(path, "rb") as data:
                    archive.writestr(entry(name, epoch, mode), data.read(), zipfile.ZIP_DEFLATED, 9)


if __name__ == "__main__":
    main()
