# The site's files, in one list that the build, the build's version and the
# offline worker are all made from (CMakeLists.txt, site.cmake, sw.js).
# The page asks for this by the build's version (file?v=BUILD):
set(zuba_site_versioned zuba.wasm)
# These by their names alone (the manifest and the icons, which the home
# screen asks for, and the licences):
set(zuba_site_unversioned manifest.webmanifest icon-192.png icon-512.png apple-touch-icon.png LICENSE FONT-LICENSE)
# These two are marked with the version at the build's last step:
set(zuba_site_marked index.html sw.js)
# These are written into the page itself, so that its first picture needs
# nothing more than the page: its style, the first picture's script and the
# game's script (index.html's @STYLE@, @FIRST_PICTURE@ and @GAME@), from the
# build's folder of the page's parts.
set(zuba_page_parts style.css first_picture.js game.js)
