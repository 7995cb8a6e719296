# Who ships the editor, as every package names it: the Debian package and the
# Windows packages and program resources read these; the version is the
# CMake project's.
set(VALLORN_PRODUCT_NAME "Vallorn Scheme Editor")
set(VALLORN_PUBLISHER "Vallorn Scheme Editor developers")
# Whom the Debian packages name as their maintainer.
set(VALLORN_PACKAGE_CONTACT "${VALLORN_PUBLISHER} <packaging@vallorn.example.org>")
# The editor's program name, which is also its Debian package's name, its
# icon's name and the stem of its packages' file names.
set(VALLORN_PROGRAM vallorn-scheme-editor)
# The publisher's reverse-DNS id, as AppStream names a developer.
set(VALLORN_DEVELOPER_ID "org.example.vallorn")
# Not the address the editor's window shows (http://vallorn.example.org/, in
# windowfacts/): that text is part of the window, which stays as it is; the
# packages link the secure address.
set(VALLORN_HOMEPAGE_URL "https://vallorn.example.org/")
# The AppStream id: the desktop entry's and the metainfo's names, and the
# name the editor gives the desktop for its windows.
set(VALLORN_APP_ID "org.example.vallorn.scheme_editor")
# The web page, where a link made by `vallorn-scheme link` opens its scheme;
# the scheme itself stays in the link's fragment, which no server sees.
set(VALLORN_PAGE_URL "https://vallorn.example.org/editor/")
