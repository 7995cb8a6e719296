# Run by cpack between staging the tree and packing it. The installer keeps
# each file's modification time, and the staged copies are as new as this
# run: with SOURCE_DATE_EPOCH set (scripts/release.sh sets the commit's), every
# file and folder takes that time, so two builds of one commit give the same
# installer, and installed files are dated by their commit.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${CPACK_TEMPORARY_DIRECTORY}" ${staged}
        COMMAND_ERROR_IS_FATAL ANY)
endif()
