#!/usr/bin/env bash
# Prints the program's sizes from the linker maps, against the budgets the code must stay under.
set -euo pipefail
dos=${1:-build/dos}
symbol() { echo $(( $(awk -v s="$2" '$2 == s { print $1; exit }' "$1") )); }
code_limit=65520      # a code segment's offsets below 64 KB, the last paragraph kept free
code_budget=61440     # 60 KB of the main segment: the rest is a margin under the limit
data_budget=49152     # data, bss and stack share one 64 KB segment

map=$dos/CHRONEX.map
exe_bytes=$(stat -c %s "$dos/CHRONEX.EXE")
code=$(symbol "$map" __code_bytes)
second_code=$(symbol "$map" __second_code_bytes)
third_code=$(symbol "$map" __third_code_bytes)
data=$(symbol "$map" __data_bytes)
stack_top=$(symbol "$map" __stack_top)
bss=$(symbol "$map" __bss_start)
kernel_paras=$(symbol "$map" __kernel_paras)
printf 'CHRONEX.EXE            %6d bytes\n' "$exe_bytes"
printf 'main code segment      %6d bytes (%d free below %d; budget %d, %d%% used)\n' "$code" $((code_limit - code)) "$code_limit" "$code_budget" $((code * 100 / code_budget))
printf 'second code segment    %6d bytes of %d (%d free)\n' "$second_code" "$code_limit" $((code_limit - second_code))
printf 'third code segment     %6d bytes of %d (%d free)\n' "$third_code" "$code_limit" $((code_limit - third_code))
printf 'data segment           %6d bytes with stack (budget %d, %d%% used)\n' "$data" "$data_budget" $((data * 100 / data_budget))
printf '  initialised data     %6d bytes\n' "$bss"
resident_cap=4352     # the PSP's first 96 bytes, the kernel and its memory block header, low or upper
resident=$((96 + kernel_paras * 16 + 16))
printf 'resident kernel        %6d bytes (cap %d: the rest of the resident part is 112)\n' $((kernel_paras * 16)) $((resident_cap - 112))
# The kernel runs over the PSP's tail: the PSP's first 96 bytes, the kernel and its memory
# block header stay; the environment is given back.
printf 'resident in all        %6d bytes (cap %d, %d free, reference 4096; the memory chain in DOSBox below)\n' "$resident" "$resident_cap" $((resident_cap - resident))
# An assembler symbol the map does not list: read from the linked ELF file.
multiplex=$(( 0x$(nm "$dos/CHRONEX.elf" | awk '$3 == "__multiplex_bytes" { print $1 }') ))
printf '  multiplex and headers %5d bytes (int 2Dh: its handler, signature, hook list, 12 interrupt-sharing headers)\n' "$multiplex"
proof=$dos/LAYPROOF.map
if [ -f "$proof" ]; then
  proof_paras=$(( 16 + $(symbol "$proof" __kernel_paras) ))
  printf 'layout proof kept      %6d bytes (%d paragraphs: PSP + kernel)\n' $((proof_paras * 16)) "$proof_paras"
fi
status=0
[ "$code" -le "$code_budget" ] || { echo "main code segment over budget"; status=1; }
[ "$second_code" -le "$code_limit" ] || { echo "second code segment over its limit"; status=1; }
[ "$third_code" -le "$code_limit" ] || { echo "third code segment over its limit"; status=1; }
[ "$data" -le "$data_budget" ] || { echo "data segment over budget"; status=1; }
[ "$resident" -le "$resident_cap" ] || { echo "resident part over its cap"; status=1; }
exit $status
