# Marks the site in SITE with its build's version: the first 12 hex digits
# of a hash of every file the page and its offline worker serve. The page
# asks for its files by that version, and the worker keeps one cache a
# version: a new build is never served an old build's wasm.
#   cmake -DSOURCE=<web folder> -DSITE=<site folder> -P site.cmake
include(${CMAKE_CURRENT_LIST_DIR}/site_files.cmake)
set(hashes "")
foreach(file ${zuba_site_versioned} ${zuba_site_unversioned})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
foreach(template ${zuba_site_marked})
  file(SHA256 ${SOURCE}/${template} hash)
  string(APPEND hashes "${template} ${hash}\n")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 12 BUILD)
# The worker's lists of the files it keeps, as the words of a string.
list(JOIN zuba_site_versioned " " VERSIONED)
list(JOIN zuba_site_unversioned " " UNVERSIONED)
foreach(template ${zuba_site_marked})
  configure_file(${SOURCE}/${template} ${SITE}/${template} @ONLY)
endforeach()
