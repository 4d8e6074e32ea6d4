/* Lays a DOS program out as an MZ executable without relocations: the ELF file the link
 * makes holds it section by section at its load addresses, and objcopy copies it out.
 *
 *   PSP            256 bytes, made by DOS
 *   kernel         one segment right after the PSP, moved down over the PSP's tail at start:
 *                  all that stays in memory when resident, with the PSP's first 96 bytes
 *   ---- swap region starts here ----
 *   code           the main code segment: what the user sees and the kernel calls (near
 *                  calls only)
 *   second code    a code segment for what draws nothing and takes no callbacks (start-up,
 *                  the data layer, the report's engine): the objects of second_segment.o,
 *                  and its stubs that call into the main segment
 *   third code     another such segment (the export, the import, the command line's
 *                  options): the objects of third_segment.o and its stubs
 *   data           one segment: read-only data, data, bss, then the stack (DS = SS = ES)
 *   heap           paragraphs above the stack, up to the end of the DOS block
 *
 * Each segment is linked at offset 0. The first 16 bytes of the code and data segments are
 * left unused so that no function or object sits at offset 0, where it would equal nullptr.
 * The header's CS and SS are relative to the load segment (PSP + 10h), which DOS adds itself.
 */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(DosEntry)

STACK_BYTES = DEFINED(STACK_BYTES) ? STACK_BYTES : 8192;
HEAP_RESERVE_PARAS = 4000;
HEADER_BYTES = 32;

SECTIONS
{
    .mzheader 0 : AT(0)
    {
        SHORT(0x5A4D)
        SHORT(__file_bytes % 512)
        SHORT((__file_bytes + 511) / 512)
        SHORT(0)                        /* relocations */
        SHORT(HEADER_BYTES / 16)
        SHORT(__min_alloc_paras)
        SHORT(0xFFFF)                   /* max alloc: all memory, the heap needs it */
        SHORT(__data_segment_rel)       /* SS */
        SHORT(__stack_top)              /* SP */
        SHORT(0)                        /* checksum */
        SHORT(DosEntry)                 /* IP */
        SHORT(__second_segment_rel)     /* CS: the entry is in the second segment */
        SHORT(0x1C)                     /* relocation table offset */
        SHORT(0)                        /* overlay */
        LONG(0)
    }

    .kernel 0 : AT(HEADER_BYTES)
    {
        __kernel_start = .;
        KEEP(*(.kernel.entry))
        KEEP(*(.kernel .kernel.*))
        . = ALIGN(16);
        __kernel_resident_end = .;
    }
    __kernel_paras = SIZEOF(.kernel) / 16;
    /* What stays in memory while resident, low or in an upper block: the PSP's first 96 bytes,
       the kernel over the PSP's tail and one memory block header; the cap holds the multiplex
       interface and the interrupt-sharing headers. A bench build's kernel holds its time
       stamps too. */
    ASSERT(DEFINED(__kernel_bench) || 96 + SIZEOF(.kernel) + 16 <= 4352, "the resident part is over its 4,352 bytes")

    .text 0 : AT(HEADER_BYTES + SIZEOF(.kernel))
    {
        LONG(0) LONG(0) LONG(0) LONG(0)
        EXCLUDE_FILE(*second_segment.o *third_segment.o) *(.text.startup .text.startup.*)
        EXCLUDE_FILE(*second_segment.o *third_segment.o) *(.text .text.*)
        . = ALIGN(16);
    }
    __code_bytes = SIZEOF(.text);

    .text2 0 : AT(LOADADDR(.text) + SIZEOF(.text))
    {
        LONG(0) LONG(0) LONG(0) LONG(0)
        KEEP(*second_segment.o(.text.entry))
        *second_segment.o(.text.startup .text.startup.* .text .text.*)
        *(.text2 .text2.*)
        . = ALIGN(16);
    }
    __second_code_bytes = SIZEOF(.text2);

    .text3 0 : AT(LOADADDR(.text2) + SIZEOF(.text2))
    {
        LONG(0) LONG(0) LONG(0) LONG(0)
        *third_segment.o(.text.startup .text.startup.* .text .text.*)
        *(.text3 .text3.*)
        . = ALIGN(16);
    }
    __third_code_bytes = SIZEOF(.text3);

    .data 0 : AT(LOADADDR(.text3) + SIZEOF(.text3))
    {
        LONG(0) LONG(0) LONG(0) LONG(0)
        *(.rodata .rodata.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.*)
        . = ALIGN(16);
    }

    .bss ADDR(.data) + SIZEOF(.data) (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
        . = . + STACK_BYTES;
        __stack_top = .;
    }
    __data_bytes = __stack_top;

    __file_bytes = LOADADDR(.data) + SIZEOF(.data);
    __code_segment_rel = (LOADADDR(.text) - HEADER_BYTES) / 16;
    __second_segment_rel = (LOADADDR(.text2) - HEADER_BYTES) / 16;
    __third_segment_rel = (LOADADDR(.text3) - HEADER_BYTES) / 16;
    __data_segment_rel = (LOADADDR(.data) - HEADER_BYTES) / 16;
    __heap_segment_rel = __data_segment_rel + (__stack_top + 15) / 16;
    __min_alloc_paras = (__stack_top - SIZEOF(.data) + 15) / 16 + HEAP_RESERVE_PARAS;

    ASSERT(__stack_top <= 0xFFF0, "the data segment is over 64 KB")
    ASSERT(__code_bytes <= 0xFFF0, "the code segment is over 64 KB")
    ASSERT(__second_code_bytes <= 0xFFF0, "the second code segment is over 64 KB")
    ASSERT(__third_code_bytes <= 0xFFF0, "the third code segment is over 64 KB")
    /* The entry runs no constructors: it lies in the second segment and could not call
       into the main one near. Global objects are constant- or zero-initialised. */
    ASSERT(__init_array_end == __init_array_start, "a global object needs a constructor, which the entry does not run")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) *(.dtors*) }
}
