# Marks the site in SITE with its build's version: the first 12 hex digits
# of a hash of every file the page and its offline worker serve. The page
# asks for its files by that version, and the worker keeps one cache a
# version: a new build is never served an old build's wasm.
#   cmake -DSOURCE=<web folder> -DSITE=<site folder> -P site.cmake
set(versioned zuba.js zuba.wasm style.css manifest.webmanifest icon-192.png icon-512.png apple-touch-icon.png
    LICENSE FONT-LICENSE)
set(hashes "")
foreach(file ${versioned})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
foreach(template index.html sw.js)
  file(SHA256 ${SOURCE}/${template} hash)
  string(APPEND hashes "${template} ${hash}\n")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 12 BUILD)
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)
