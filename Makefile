# Chronex: the DOS program, the host tests, and the DOSBox tests.
#   make          build build/dos/CHRONEX.EXE and the DOS test programs
#   make test     install what is missing, build everything, run host and DOS tests
#   make run      install what is missing, build, and start Chronex in DOSBox on this display
#   make bench    print sizes and timings
#   make dist     build the FreeDOS package build/dist/CHRONEX.ZIP and the diskette CHRONEX.IMG
#   make demo     run a short session on a virtual display: screenshots and a report in build/demo
SHELL := /bin/bash
BUILD := build
DOS := $(BUILD)/dos
OBJ := $(DOS)/obj
GEN := $(DOS)/gen
HOST := $(BUILD)/host

DOS_CXX := g++
DOS_CXXFLAGS := -m16 -march=i386 -Oz -std=c++17 -ffreestanding -fno-exceptions -fno-rtti \
  -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector \
  -mregparm=3 -fomit-frame-pointer -mpreferred-stack-boundary=2 -malign-data=abi \
  -ffunction-sections -fdata-sections -fno-tree-loop-distribute-patterns -flto \
  -Wall -Wextra -I.
# Linked through the compiler so that link-time optimisation sees the whole program: it saves
# about a tenth of the code. The link makes an ELF file with its relocations kept, which the
# segment check reads; the executable is its loaded sections as they lie, header first. (A
# link straight to a flat binary would keep every section: ld collects unused sections only
# when it writes ELF.)
DOS_LINK := $(DOS_CXX) $(DOS_CXXFLAGS) -nostdlib -static -no-pie -Wl,-m,elf_i386 -Wl,--gc-sections \
  -Wl,-u,DosEntry -Wl,-T,platform/dos/chronex.ld -Wl,--emit-relocs -Wl,--build-id=none \
  -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments -Wl,--no-warn-execstack

# The main code segment keeps what the user sees and what takes callbacks (the kernel's pop-up
# entry, the kit's widgets, the commands, the log rewrite, which steps a progress hook). Two
# far segments hold what draws nothing and takes no callbacks: the second the data layer (all of
# records/ but the log rewrite and the import's writing) and the report's engine (collection,
# store, pairing, printing, the CSV lines), where the report's inner loops stay within one
# segment; the third start-up (the command line and its options, /E, /S, /I, installing, going
# resident, /U), the calendar's lines and the import's reading, checking and writing
# (period_import, log_import, record_copy). The second also holds the program entry, which the
# executable's header names. Each far segment is compiled to machine code on its own, and its
# calls into the main segment, and the main segment's calls into it, go through stubs
# (segment_calls.py); the far segments call each other through the main segment's stubs.
# Without jump tables every address of far code in data would be a function pointer, which
# the segment check refuses. Objects without state that never read CS are compiled into every
# segment, so each calls its own copy.
ENTRY_CPP := platform/dos/program_start.cpp
IMPORT_RECORDS_CPP := records/log_import.cpp records/record_copy.cpp
SECOND_CPP := $(ENTRY_CPP) resident/swap_medium.cpp resident/dos_safety.cpp \
  $(filter-out records/log_change.cpp $(IMPORT_RECORDS_CPP),$(wildcard records/*.cpp)) \
  reports/report_collect.cpp reports/entry_sort.cpp reports/report_store.cpp reports/report_print.cpp \
  reports/report_output.cpp reports/summary_print.cpp reports/period_pairing.cpp reports/csv_export.cpp \
  reports/client_roster.cpp reports/client_table.cpp reports/export_line.cpp
THIRD_CPP := shell/command_line.cpp shell/command_options.cpp shell/export_option.cpp shell/status_option.cpp \
  shell/import_option.cpp shell/start_state.cpp platform/dos/arguments.cpp platform/dos/program_path.cpp \
  resident/going_resident.cpp resident/copy_removal.cpp resident/registry.cpp resident/copy_search.cpp \
  reports/calendar_export.cpp reports/calendar_text.cpp reports/period_import.cpp $(IMPORT_RECORDS_CPP)
SECOND_ASM := platform/dos/startup.S
BOTH_CPP := platform/dos/far_memory.cpp platform/dos/dos_file.cpp platform/dos/ems.cpp
BOTH_OBJ := $(BOTH_CPP:%.cpp=$(OBJ)/%.o)
ENTRY_OBJ := $(ENTRY_CPP:%.cpp=$(OBJ)/%.o) $(SECOND_ASM:%.S=$(OBJ)/%.o)
SECOND_OBJ := $(SECOND_CPP:%.cpp=$(OBJ)/%.o) $(SECOND_ASM:%.S=$(OBJ)/%.o)
THIRD_OBJ := $(THIRD_CPP:%.cpp=$(OBJ)/%.o)
SECOND_FLAGS := -fno-jump-tables

# The main segment's objects go into one archive; the linker takes what it needs.
CORE_CPP := $(wildcard shell/*.cpp commands/*.cpp boxes/*.cpp records/*.cpp reports/*.cpp resident/*.cpp \
              resident/dos/*.cpp \
              platform/*.cpp platform/kit/*.cpp platform/dos/*.cpp)
CORE_CPP := $(filter-out shell/main.cpp $(SECOND_CPP) $(THIRD_CPP),$(CORE_CPP))
CORE_ASM := $(filter-out $(SECOND_ASM),$(wildcard platform/dos/*.S resident/*.S resident/dos/*.S))
CORE_OBJ := $(CORE_CPP:%.cpp=$(OBJ)/%.o) $(CORE_ASM:%.S=$(OBJ)/%.o)

# Test-only DOS programs: one folder each under tests/dos/programs, linked like the program.
TEST_PROGRAMS := $(notdir $(wildcard tests/dos/programs/*))
TEST_EXES := $(foreach p,$(TEST_PROGRAMS),$(DOS)/$(shell echo $(p) | tr a-z A-Z).EXE)

PACKAGES := g++ g++-multilib binutils make cmake libgtest-dev python3 dosbox xvfb xdotool imagemagick \
  python3-icalendar zip mtools x11vnc

.PHONY: all dos host test host-test dos-test run demo dist bench deps clean
all: dos

dos: $(DOS)/CHRONEX.EXE $(TEST_EXES)

# Every include must point down the layers (tests/tools/check_layers.py); the check runs
# before anything compiles, and again whenever a source changes.
LAYER_SOURCES := $(shell find shell commands reports boxes records resident platform \
                   -name '*.cpp' -o -name '*.h' -o -name '*.S')
LAYER_STAMP := $(BUILD)/layers.checked
$(LAYER_STAMP): tests/tools/check_layers.py $(LAYER_SOURCES)
	@echo "  LAYERS"; python3 tests/tools/check_layers.py --stamp $@
$(CORE_OBJ) $(SECOND_OBJ) $(THIRD_OBJ) $(OBJ)/shell/main.o: | $(LAYER_STAMP)

$(OBJ)/%.o: %.cpp
	@mkdir -p $(dir $@)
	@echo "  CXX16 $<"; $(DOS_CXX) $(DOS_CXXFLAGS) $(EXTRA_FLAGS) -MMD -MP -c $< -o $@

$(SECOND_OBJ) $(THIRD_OBJ) $(BOTH_OBJ) $(OBJ)/shell/main.o: EXTRA_FLAGS := $(SECOND_FLAGS)

$(OBJ)/%.o: %.S $(GEN)/manager_offsets.inc
	@mkdir -p $(dir $@)
	@echo "  AS16  $<"; $(DOS_CXX) -m16 -c -Wa,-I,$(GEN) $< -o $@

# The kernel's assembly takes the manager block's offsets from the C++ struct itself.
$(GEN)/manager_offsets.inc: resident/offsets/manager_offsets.cpp resident/manager_block.h resident/module_record.h resident/multiplex.h
	@mkdir -p $(GEN)
	g++ -std=c++17 -I. $< -o $(GEN)/manager_offsets
	$(GEN)/manager_offsets > $@

# The Makefile is a prerequisite: a source moved between the segments changes the members.
$(DOS)/libcore.a: $(CORE_OBJ) Makefile
	@rm -f $@
	gcc-ar rcs $@ $(filter %.o,$^)

# A program's far code segment: its objects as one machine-code object, renamed and given its
# stubs against the main segment's objects. $(1) names the program, $(2) the segment (second or
# third), $(3) lists its objects, $(4) the main segment's objects it is linked with, and the
# other far segment's raw object, whose functions the main segment's stubs stand for.
define far_segment
$(DOS)/$(1)/$(2)_raw.o: $(3) Makefile
	@mkdir -p $$(dir $$@)
	$(DOS_CXX) $(DOS_CXXFLAGS) $(SECOND_FLAGS) -nostdlib -r -flinker-output=nolto-rel -Wl,-m,elf_i386 -o $$@ $$(filter %.o,$$^)

$(DOS)/$(1)/$(2)_segment.o $(DOS)/$(1)/$(2)_calls.S &: $(DOS)/$(1)/$(2)_raw.o $(4) platform/dos/segment_calls.py
	python3 platform/dos/segment_calls.py $(2) $(DOS)/$(1)/$(2)_raw.o $(DOS)/$(1)/$(2)_segment.o $(DOS)/$(1)/$(2)_calls.S -- $(4)

$(DOS)/$(1)/$(2)_calls.o: $(DOS)/$(1)/$(2)_calls.S
	$(DOS_CXX) -m16 -c $$< -o $$@
endef

# Every program is linked to ELF, checked, and copied out as the DOS executable. $(1) is the
# executable, $(2) its objects, $(3) the archive of main-segment objects it takes what it
# needs from.
define dos_program
$(1): $(2) $(3) platform/dos/chronex.ld platform/dos/segment_check.py
	$(DOS_LINK) -Wl,-Map,$(1:.EXE=.map) -o $(1:.EXE=.elf) $(2) $(3)
	python3 platform/dos/segment_check.py $(1:.EXE=.elf)
	objcopy -O binary $(1:.EXE=.elf) $(1)
endef

$(eval $(call far_segment,chronex,second,$(SECOND_OBJ) $(BOTH_OBJ) $(OBJ)/shell/main.o,$(CORE_OBJ) $(DOS)/chronex/third_raw.o))
$(eval $(call far_segment,chronex,third,$(THIRD_OBJ) $(BOTH_OBJ),$(CORE_OBJ) $(DOS)/chronex/second_raw.o))
CHRONEX_SEGMENTS := $(foreach s,second third,$(DOS)/chronex/$(s)_segment.o $(DOS)/chronex/$(s)_calls.o)
$(eval $(call dos_program,$(DOS)/CHRONEX.EXE,$(CHRONEX_SEGMENTS),$(DOS)/libcore.a))

# Test-only programs share one second segment that holds only the entry, and have no third:
# the rest of the code they use lies in their main segment. A test program's name is its folder's
# name in capitals.
TEST_CORE_OBJ := $(CORE_OBJ) $(filter-out $(ENTRY_OBJ),$(SECOND_OBJ)) $(THIRD_OBJ)
$(DOS)/libtests.a: $(TEST_CORE_OBJ) Makefile
	@rm -f $@
	gcc-ar rcs $@ $(filter %.o,$^)

test_objects = $(patsubst %.cpp,$(OBJ)/%.o,$(wildcard tests/dos/programs/$(1)/*.cpp)) \
  $(patsubst %.S,$(OBJ)/%.o,$(wildcard tests/dos/programs/$(1)/*.S))
ALL_TEST_OBJ := $(foreach p,$(TEST_PROGRAMS),$(call test_objects,$(p)))
$(eval $(call far_segment,tests,second,$(ENTRY_OBJ) $(BOTH_OBJ),$(TEST_CORE_OBJ) $(ALL_TEST_OBJ)))
$(foreach p,$(TEST_PROGRAMS),$(eval $(call dos_program,$(DOS)/$(shell echo $(p) | tr a-z A-Z).EXE,\
  $(call test_objects,$(p)) $(DOS)/tests/second_segment.o $(DOS)/tests/second_calls.o,$(DOS)/libtests.a)))

-include $(shell find $(OBJ) -name '*.d' 2>/dev/null)

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else echo "Please install:$$missing (apt-get install$$missing)"; exit 1; fi; \
	fi

# Under a parent make's -j (make test -j8) the host build shares its job slots ("+" hands
# them on); a -j of its own would make the sub-make drop the parent's jobserver with a warning.
host:
	cmake -S . -B $(HOST) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	+cmake --build $(HOST) $(if $(findstring jobserver,$(MAKEFLAGS)),,-j$$(nproc))

test: deps
	$(MAKE) dos
	$(MAKE) host
	rm -f $(DOS)/private_stack.log
	cd $(HOST) && ctest --output-on-failure -j$$(( $$(nproc) > 8 ? 8 : $$(nproc) ))

run: deps
	$(MAKE) dos
	tests/dos/run_dosbox.sh $(DOS)

demo: deps
	$(MAKE) dos
	python3 tests/dos/demo.py --build $(DOS) --out $(BUILD)/demo

dist: deps
	$(MAKE) dos
	python3 dist/package.py --exe $(DOS)/CHRONEX.EXE --out $(BUILD)/dist

bench: dos
	@tests/bench/sizes.sh $(DOS)
	@python3 tests/bench/exchange_timing.py
	@python3 tests/bench/popup_timing.py $(DOS)
	@python3 tests/bench/private_stack.py $(DOS)
	@python3 tests/bench/report_timing.py $(DOS)

clean:
	rm -rf $(BUILD)
