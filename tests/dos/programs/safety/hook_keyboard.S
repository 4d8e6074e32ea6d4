# A later program's keyboard hook: it only passes every key on, but it stands between the
# vector and Chronex, so Chronex must refuse to unload.
    .code16
    .section .kernel, "awx"
    .space 16
    .globl SafetyInt09, SafetyOldInt09
SafetyOldInt09: .long 0
SafetyInt09:
    ljmpw *%cs:SafetyOldInt09
    .balign 16
