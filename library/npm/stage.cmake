# The package's folder as npm pack takes it: the files (a |-separated list)
# and the licence, each readable by all and writable by its owner whatever
# the umask, as the tarball keeps each file's mode.
# cmake -D stage=DIR -D files=A|B|... -D license=FILE -P stage.cmake
string(REPLACE "|" ";" files "${files}")
set(modes FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(MAKE_DIRECTORY "${stage}")
file(COPY ${files} DESTINATION "${stage}" ${modes})
file(COPY "${license}" DESTINATION "${stage}" ${modes})
file(RENAME "${stage}/copyright" "${stage}/LICENSE")
