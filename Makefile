SHELL := /bin/bash
# The two commands of the README: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# CI builds turn warnings into errors (make test WERROR=ON); players' builds only warn.
WERROR ?=
CMAKE_WERROR := $(if $(WERROR),-DOT_WERROR=$(WERROR))

.PHONY: play test build deps configure debug clean test-sanitize fuzz install deb soak format autopilot-report

play: build
	./$(BUILD)/overtake

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps:
	./scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(CMAKE_WERROR); \
	elif [ -n "$(WERROR)" ]; then cmake -S . -B $(BUILD) $(CMAKE_WERROR) > /dev/null; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

debug:
	$(MAKE) BUILD=build-debug CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=Debug build

test-sanitize:
	$(MAKE) BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DOT_SANITIZE=ON" test

# make install [PREFIX=/usr/local] [DESTDIR=/tmp/stage]
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package in build/ (overtake-VERSION-Linux.deb).
deb: build
	cd $(BUILD) && cpack -G DEB

# The board's own Debian package in build/ (overtake-board-VERSION-Linux.deb).
.PHONY: deb-board
deb-board: build
	cd $(BUILD) && cpack --config CPackBoardConfig.cmake -G DEB

# The package checked by lintian (errors fail), then installed and run on a clean Debian 12
# chroot (root, debootstrap and the network to the mirror; a few minutes the first time).
.PHONY: deb-check
deb-check: deb
	@command -v lintian >/dev/null || { echo "make deb-check needs lintian (apt-get install lintian debootstrap)"; exit 1; }
	lintian --fail-on error $(BUILD)/overtake-*.deb
	@command -v appstreamcli >/dev/null || { echo "make deb-check needs appstreamcli (apt-get install appstream)"; exit 1; }
	@rm -rf $(BUILD)/deb-contents && dpkg-deb -x $$(ls -t $(BUILD)/overtake-*.deb | head -1) $(BUILD)/deb-contents
	appstreamcli validate --no-net --pedantic $(BUILD)/deb-contents/usr/share/metainfo/org.example.overtake.metainfo.xml
	./scripts/clean-install-check $(BUILD)/overtake-*.deb

clean:
	rm -rf $(BUILD)

# The pictures a command makes again, into docs/ and never tracked (.gitignore): every screen
# on four shapes in both languages (docs/screens/), the options screen's controls and the
# first race's hint of them (docs/options-controls-*.png, docs/hint-*.png), and the look's
# contact sheets as the game is now (docs/look-*-now.jpg). Needs ImageMagick.
.PHONY: docs-pictures
docs-pictures: build
	cmake --build $(BUILD) -j $(JOBS) --target look_shots
	./scripts/screen-shots $(BUILD)
	./tools/controls-screenshots.sh $(BUILD) docs
	./tools/look/sheets.sh $(BUILD) docs now
	/usr/bin/python3 tools/daily/screenshots.py $(BUILD) $(BUILD)/daily-pictures

# Lays out every C++ file of ours by .clang-format (clang-format 14).
format:
	git ls-files '*.cpp' '*.hpp' | xargs clang-format-14 -i

# Ten in-game hours of autopilot racing (the test suite runs three minutes of it).
SOAK_HOURS ?= 10
soak: build
	OT_SOAK_HOURS=$(SOAK_HOURS) ./$(BUILD)/tests/test_soak

# The good and the human-like autopilot over seeds 1 to 8, headless: days won, the time day
# 1's quota was met, cars passed, crashes and time on the grass (README, "The autopilot").
autopilot-report: configure
	cmake --build $(BUILD) -j $(JOBS) --target autopilot_report
	./$(BUILD)/tools/autopilot/autopilot_report

# Each fuzzer runs FUZZ_SECONDS on a scratch copy of its seed corpus (fuzz/corpus/NAME).
FUZZ_SECONDS ?= 60
fuzz: deps
	@command -v clang++-14 >/dev/null || { echo "make fuzz needs clang-14 and libclang-rt-14-dev"; exit 1; }
	@if [ ! -f build-fuzz/CMakeCache.txt ]; then CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DOT_FUZZ=ON -DOT_BUILD_TESTS=OFF; fi
	cmake --build build-fuzz -j $(JOBS) --target fuzz_scene fuzz_input fuzz_assets fuzz_kept fuzz_song fuzz_font scenes
	@for t in scene input assets kept song font; do \
	  seeds=fuzz/corpus/$$t; [ $$t = assets ] && seeds="fuzz/corpus/wav fuzz/corpus/png fuzz/corpus/ogg"; [ $$t = font ] && seeds=build-fuzz/data/fonts; \
	  work=build-fuzz/corpus-$$t; mkdir -p $$work build-fuzz/crashes; \
	  echo "== fuzz_$$t ($(FUZZ_SECONDS) s)"; \
	  ASAN_OPTIONS=detect_leaks=0 ./build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/$$t- $$work $$seeds 2>&1 | grep -E "stat::number_of_executed_units|ERROR|crash-|Done" ; \
	  test $${PIPESTATUS[0]} -eq 0 || exit 1; \
	done

# The WebAssembly build (Emscripten) in build-web/, its page served on localhost, and its
# browser test (headless Chromium emulating an 800 x 480 touch phone). The assets come from
# a host build of the generator in build-web-host/.
WEB_BUILD ?= build-web
WEB_HOST ?= build-web-host
WEB_PORT ?= 8080
WEB_BIND ?= 127.0.0.1
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web serve-web test-web

web:
	./scripts/install-deps
	./scripts/install-deps-web
	@if [ ! -f $(WEB_HOST)/CMakeCache.txt ]; then cmake -S . -B $(WEB_HOST) -DCMAKE_BUILD_TYPE=Release -DOT_BUILD_TESTS=OFF; fi
	cmake --build $(WEB_HOST) -j $(JOBS) --target assets scenes
	@if [ ! -f $(WEB_BUILD)/CMakeCache.txt ]; then $(WEB_ENV) emcmake cmake -S src/app/web -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DOT_WEB_DATA=$(abspath $(WEB_HOST))/data $(CMAKE_WERROR); \
	elif [ -n "$(WERROR)" ]; then $(WEB_ENV) emcmake cmake -S src/app/web -B $(WEB_BUILD) $(CMAKE_WERROR) > /dev/null; fi
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Our own static server: HTTP/1.1, the precompressed files, long caching of hashed names.
serve-web: web
	@echo "Overtake on http://$(WEB_BIND):$(WEB_PORT)/ (Ctrl+C stops)"
	/usr/bin/python3 tools/web/serve.py $(WEB_BUILD)/site --bind $(WEB_BIND) --port $(WEB_PORT)

# The tests' servers and Chromiums take any free ports unless given (WEB_TEST_PORTS="8601 8602",
# and two more for the day's race: its board and its Chromium).
WEB_TEST_PORTS ?=
test-web: web build
	/usr/bin/python3 tests/web/browser_test.py $(WEB_BUILD)/site --screenshot $(WEB_BUILD)/web-race.png \
	  $(if $(WEB_TEST_PORTS),--port $(word 1,$(WEB_TEST_PORTS)) --devtools-port $(word 2,$(WEB_TEST_PORTS)))
	# The day's race in the browser, the site served by the board that ranks it.
	/usr/bin/python3 tests/web/daily_test.py $(WEB_BUILD)/site --board $(BUILD)/overtake-board --data $(BUILD)/data \
	  --shots $(WEB_BUILD)/daily-shots \
	  $(if $(word 3,$(WEB_TEST_PORTS)),--board-port $(word 3,$(WEB_TEST_PORTS)) --devtools-port $(word 4,$(WEB_TEST_PORTS)))
