# Chronex: the DOS program, the host tests, and the DOSBox tests.
#   make          build build/dos/CHRONEX.EXE and the DOS test programs
#   make test     install what is missing, build everything, run host and DOS tests
#   make run      install what is missing, build, and start Chronex in DOSBox on this display
#   make bench    print sizes
SHELL := /bin/bash
BUILD := build
DOS := $(BUILD)/dos
OBJ := $(DOS)/obj
GEN := $(DOS)/gen
HOST := $(BUILD)/host

DOS_CXX := g++
DOS_CXXFLAGS := -m16 -march=i386 -Os -std=c++17 -ffreestanding -fno-exceptions -fno-rtti \
  -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector \
  -mregparm=3 -fomit-frame-pointer -mpreferred-stack-boundary=2 -malign-data=abi \
  -ffunction-sections -fdata-sections -fno-tree-loop-distribute-patterns -flto \
  -Wall -Wextra -I.
# Linked through the compiler so that link-time optimisation sees the whole program: it saves
# about a tenth of the code, and all C++ code must share one 64 KB segment.
DOS_LINK := $(DOS_CXX) $(DOS_CXXFLAGS) -nostdlib -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,-u,DosEntry \
  -Wl,-T,platform/dos/chronex.ld

# Everything but the program's entry goes into one archive; the linker takes what it needs.
CORE_CPP := $(wildcard shell/*.cpp commands/*.cpp boxes/*.cpp records/*.cpp reports/*.cpp resident/*.cpp resident/dos/*.cpp \
              platform/*.cpp platform/kit/*.cpp platform/dos/*.cpp)
CORE_CPP := $(filter-out shell/main.cpp,$(CORE_CPP))
CORE_ASM := $(wildcard platform/dos/*.S resident/*.S resident/dos/*.S)
CORE_OBJ := $(CORE_CPP:%.cpp=$(OBJ)/%.o) $(CORE_ASM:%.S=$(OBJ)/%.o)

# Test-only DOS programs: one folder each under tests/dos/programs, linked like the program.
TEST_PROGRAMS := $(notdir $(wildcard tests/dos/programs/*))
TEST_EXES := $(foreach p,$(TEST_PROGRAMS),$(DOS)/$(shell echo $(p) | tr a-z A-Z).EXE)

PACKAGES := g++ g++-multilib binutils make cmake libgtest-dev python3 dosbox xvfb xdotool imagemagick

.PHONY: all dos host test host-test dos-test run bench deps clean
all: dos

dos: $(DOS)/CHRONEX.EXE $(TEST_EXES)

# Every include must point down the layers (tests/tools/check_layers.py); the check runs
# before anything compiles, and again whenever a source changes.
LAYER_SOURCES := $(shell find shell commands reports boxes records resident platform \
                   -name '*.cpp' -o -name '*.h' -o -name '*.S')
LAYER_STAMP := $(BUILD)/layers.checked
$(LAYER_STAMP): tests/tools/check_layers.py $(LAYER_SOURCES)
	@echo "  LAYERS"; python3 tests/tools/check_layers.py --stamp $@
$(CORE_OBJ) $(OBJ)/shell/main.o: | $(LAYER_STAMP)

$(OBJ)/%.o: %.cpp
	@mkdir -p $(dir $@)
	@echo "  CXX16 $<"; $(DOS_CXX) $(DOS_CXXFLAGS) -MMD -MP -c $< -o $@

$(OBJ)/%.o: %.S $(GEN)/manager_offsets.inc
	@mkdir -p $(dir $@)
	@echo "  AS16  $<"; $(DOS_CXX) -m16 -c -Wa,-I,$(GEN) $< -o $@

# The kernel's assembly takes the manager block's offsets from the C++ struct itself.
$(GEN)/manager_offsets.inc: resident/offsets/manager_offsets.cpp resident/manager_block.h resident/module_record.h
	@mkdir -p $(GEN)
	g++ -std=c++17 -I. $< -o $(GEN)/manager_offsets
	$(GEN)/manager_offsets > $@

$(DOS)/libcore.a: $(CORE_OBJ)
	@rm -f $@
	gcc-ar rcs $@ $^

$(DOS)/CHRONEX.EXE: $(OBJ)/shell/main.o $(DOS)/libcore.a platform/dos/chronex.ld
	$(DOS_LINK) -Wl,-Map,$(DOS)/CHRONEX.map -o $@ $(OBJ)/shell/main.o $(DOS)/libcore.a

# A test program's name is its folder's name in capitals.
define test_program
$(DOS)/$(shell echo $(1) | tr a-z A-Z).EXE: $(patsubst %.cpp,$(OBJ)/%.o,$(wildcard tests/dos/programs/$(1)/*.cpp)) \
    $(patsubst %.S,$(OBJ)/%.o,$(wildcard tests/dos/programs/$(1)/*.S)) $(DOS)/libcore.a platform/dos/chronex.ld
	$(DOS_LINK) -Wl,-Map,$$@.map -o $$@ $$(filter %.o,$$^) $(DOS)/libcore.a
endef
$(foreach p,$(TEST_PROGRAMS),$(eval $(call test_program,$(p))))

-include $(shell find $(OBJ) -name '*.d' 2>/dev/null)

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else echo "Please install:$$missing (apt-get install$$missing)"; exit 1; fi; \
	fi

host:
	cmake -S . -B $(HOST) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(HOST) -j$$(nproc)

test: deps
	$(MAKE) dos
	$(MAKE) host
	cd $(HOST) && ctest --output-on-failure -j$$(( $$(nproc) > 8 ? 8 : $$(nproc) ))

run: deps
	$(MAKE) dos
	tests/dos/run_dosbox.sh $(DOS)

bench: dos
	@tests/bench/sizes.sh $(DOS)
	@python3 tests/bench/popup_timing.py $(DOS)

clean:
	rm -rf $(BUILD)
