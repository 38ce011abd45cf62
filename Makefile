# The two ways in: `make play` builds the game and starts it, `make test`
# checks the tree's format and lint, builds the game four ways (g++, g++
# with the sanitizers, clang++, and clang++-19 with LLVM's libc++) and runs
# every test in each build, then builds and checks the Debian package, plays
# the game in nine real terminal emulators under Xvfb (`make test-terminals`)
# and plays the browser edition (`make web`) in headless Chromium, Firefox
# and WebKitGTK, plays the Windows edition (`make windows`) under wine, and
# cross-builds the game and its unit tests for macOS as a Mac's release build (`make macos-check`,
# which runs nothing of it). `make bench`, `make bench-web`,
# `make bench-windows`, `make fuzz`, `make soak` and `make flake-hunt`
# measure and try the game harder; none of them is part of `make test`.
# Every build is a preset of CMakePresets.json, in a folder of its own:
# build/ (play), build-release/ (the benchmarks' too), build-sanitize/,
# build-clang/, build-libcxx/, build-fuzz/, build-package/, build-web/,
# build-windows/, build-macos-arm64/, build-macos-x86_64/. The play path
# (`make play`) keeps to what a Mac's own make (GNU make 3.81) and sh
# understand.
#
# Each target makes sure of the tools it uses (scripts/ensure-tools, by
# group), and installs what is missing where it can.
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
ROUNDS ?= 10

.PHONY: play build test lint build-release build-sanitize build-clang build-libcxx test-release test-sanitize \
  test-clang test-libcxx \
  test-package test-terminals test-web package bench bench-web serve-web fuzz soak flake-hunt web clean \
  windows test-windows bench-windows macos-check

play: build
	./build/zuba

build: tools-play
	cmake --preset play
	cmake --build --preset play -j $(JOBS)

# Everything `make test` uses is installed in one go first, so that a fresh
# machine runs the package manager once.
test: tools-test lint test-release test-sanitize test-clang test-libcxx test-package test-terminals test-web \
  test-windows macos-check

# make runs each of these once however many targets ask for it.
tools-%:
	scripts/ensure-tools $*

tools-test:
	scripts/ensure-tools lint release clang libcxx package terminals web-tests windows-tests macos

lint: tools-lint
	scripts/lint

build-release: tools-release
build-sanitize: tools-tests
build-clang: tools-clang
build-libcxx: tools-libcxx
build-release build-sanitize build-clang build-libcxx: build-%:
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)

test-release test-sanitize test-clang test-libcxx: test-%: build-%
	ctest --preset $* -j $(JOBS)

package: tools-package
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack -G DEB

test-package: package
	tests/package_check build-package/zuba_$$(scripts/version)_*.deb

test-terminals: build-release tools-terminals
	tests/terminal/emulators/run build-release/zuba build-release/tests/vt_replay_tool build-release/terminals

# The browser edition as a static site in build-web/site. emcc's link step
# runs node, which must find its modules in Debian's module folder (given on
# the command lines: a Mac's make 3.81 reads this file too, for `make play`).
WEB_NODE_PATH = NODE_PATH=/usr/share/nodejs
web: tools-web
	$(WEB_NODE_PATH) emcmake cmake --preset web
	$(WEB_NODE_PATH) cmake --build --preset web -j $(JOBS)

# The browser tests run once in each engine: Chromium by Playwright,
# Firefox by WebDriver BiDi, WebKitGTK by WebDriver (tests/web/harness.mjs).
# A run that has not ended in WEB_TEST_SECONDS fails, its processes killed,
# where a browser, a driver or a server left running would keep it waiting.
WEB_ENGINES = chromium firefox webkit
WEB_TEST_SECONDS = 1200
test-web: web tools-web-tests
	cd tests/web && for engine in $(WEB_ENGINES); do \
	  echo "browser tests in $$engine"; ZUBA_BROWSER=$$engine timeout --kill-after=30 $(WEB_TEST_SECONDS) \
	    node --test --test-concurrency=$(JOBS) || exit 1; done

bench-web: web tools-web-tests
	for engine in $(WEB_ENGINES); do ZUBA_BROWSER=$$engine node bench/web.mjs || exit 1; done

# The site served on this machine as a host serves it, compressed, at
# http://127.0.0.1:8000/ (PORT=... for another port).
PORT ?= 8000
serve-web: web
	node web/tools/serve.mjs build-web/site $(PORT)

# The Windows edition, cross-compiled by mingw-w64, and its zip; its tests
# play it under wine, and only they need wine.
windows: tools-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	scripts/package-windows build-windows

test-windows: windows tools-windows-tests
	cmake --build --preset windows --target windows_probe -j $(JOBS)
	tests/windows/package_check build-windows/zuba-$$(scripts/version)-windows-x64.zip
	tests/windows/golden build-windows/zuba.exe build-windows/wineprefix
	tests/windows/command_line build-windows/zuba.exe build-windows/wineprefix
	tests/windows/wine_console/run build-windows/zuba.exe build-windows/windows_probe.exe build-windows/wine_console

bench-windows: windows tools-windows-tests
	cmake --build --preset windows --target windows_probe -j $(JOBS)
	bench/windows_idle build-windows/zuba.exe build-windows/windows_probe.exe build-windows/bench

# The macOS build check: the tree configured as a Mac's release build and
# cross-built for both kinds of Mac by Zig's C++ compiler, the game and the
# unit tests linked; and the set-up script a Mac's `make play` runs, under a
# plain POSIX sh. Nothing of the Mac's build runs here: no machine here runs
# a Mach-O program.
macos-check: tools-macos
	tests/macos/ensure_tools_check
	scripts/macos-check $(JOBS)

bench: build-release
	bench/run build-release

fuzz: tools-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run build-fuzz $(FUZZ_SECONDS)

soak: build-release
	tests/soak/run build-release/zuba long

# The suites whose timing a busy machine could upset (the tests on
# pseudo-terminals in the release and sanitizer builds, the terminal matrix,
# the browser tests), again and again beside a load on every processor,
# until one fails or ROUNDS rounds have passed.
flake-hunt: build-release build-sanitize web tools-terminals tools-web-tests tools-stress
	scripts/flake-hunt $(ROUNDS)

clean:
	rm -rf build build-release build-sanitize build-clang build-libcxx build-fuzz build-package build-web build-windows \
	  build-macos-arm64 build-macos-x86_64
