# Who ships the editor, as every package names it: the Debian package and the
# Windows installer and program resources read these.
set(VALLORN_PRODUCT_NAME "Vallorn Scheme Editor")
set(VALLORN_PUBLISHER "Vallorn Scheme Editor developers")
set(VALLORN_HOMEPAGE_URL "https://vallorn.example.org/")
