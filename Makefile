# `make run` sets up, builds and starts the editor; `make test` sets up, builds and runs every test;
# `make install` installs the built program under PREFIX (staged below DESTDIR when set).
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

# The Node.js scripts/setup installs when the machine has none new enough comes first, so that the
# page's build and the tests cannot take an older one.
export PATH := $(CURDIR)/tools/node/node_modules/.bin:$(PATH)

.PHONY: setup build run test install clean

setup:
	bash scripts/setup

build: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD)

run: build
	./$(BUILD)/src/platform/vornalith

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc) --timeout 600

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
