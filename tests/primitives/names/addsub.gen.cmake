# Writes the names of addition and subtraction, one a line, to ${OUT}: the
# public functions and, by the naming rule, their kernels (owns for nrxs,
# _Sfs dropped, _ISfs shortened to _I, then the scale variant).
#   cmake -DOUT=addsub.txt -P addsub.gen.cmake
#
# The rule covers every element type of the family; the list holds the
# types named in `built`, and a new type is added there when its kernels
# exist.

cmake_policy(SET CMP0057 NEW)

set(built 32f 32fc 64f 64fc 32s 32sc 8u 16s 16sc mixed)

set(all_names)
set(names)

# add_names(<type> <name>...): every name counts for the whole family, the
# built ones go into the list.
macro(add_names type)
  list(APPEND all_names ${ARGN})
  if("${type}" IN_LIST built)
    list(APPEND names ${ARGN})
  endif()
endmacro()

# Floats: every public function has its kernel, except complex Add and Sub,
# which are the real functions over twice the length.
foreach(t 32f 32fc 64f 64fc)
  foreach(op Add Sub AddC SubC SubCRev)
    add_names(${t} nrxs${op}_${t} nrxs${op}_${t}_I)
    if(NOT (t MATCHES "c$" AND op MATCHES "^(Add|Sub)$"))
      add_names(${t} owns${op}_${t} owns${op}_${t}_I)
    endif()
  endforeach()
endforeach()

# Scaled integers. Kernel variants per type; the 32-bit types have no bound
# kernel.
set(variants_8u "" _1Sfs _PosSfs _NegSfs _Bound)
set(variants_16s "" _1Sfs _PosSfs _NegSfs _Bound)
set(variants_16sc "" _1Sfs _PosSfs _NegSfs _Bound)
set(variants_32s "" _1Sfs _PosSfs _NegSfs)
set(variants_32sc "" _1Sfs _PosSfs _NegSfs)

# Public functions without kernels of their own: the complex Add and Sub
# (real form) and the few that compute their elements themselves.
set(no_kernels
  nrxsAdd_16sc_Sfs nrxsAdd_16sc_ISfs nrxsSub_16sc_Sfs nrxsSub_16sc_ISfs
  nrxsAdd_32sc_Sfs nrxsAdd_32sc_ISfs nrxsSub_32sc_Sfs nrxsSub_32sc_ISfs
  nrxsSubCRev_8u_Sfs nrxsSubCRev_8u_ISfs nrxsSubCRev_16s_Sfs
  nrxsSubC_16sc_Sfs nrxsSubCRev_16sc_Sfs)

foreach(t 8u 16s 16sc 32s 32sc)
  foreach(op Add AddC Sub SubC SubCRev)
    foreach(form Sfs ISfs)
      set(public nrxs${op}_${t}_${form})
      add_names(${t} ${public})
      if(public IN_LIST no_kernels)
        continue()
      endif()
      if(form STREQUAL "ISfs")
        set(base owns${op}_${t}_I)
      else()
        set(base owns${op}_${t})
      endif()
      foreach(v IN LISTS variants_${t})
        add_names(${t} ${base}${v})
      endforeach()
    endforeach()
  endforeach()
endforeach()

# The 16s functions without a scale factor call the plain kernels above.
add_names(16s nrxsAdd_16s nrxsAdd_16s_I nrxsAddC_16s_I nrxsSub_16s nrxsSub_16s_I nrxsSubC_16s_I)

# Mixed types and unsigned sums; nrxsAdd_32u computes its result itself.
add_names(mixed
  nrxsAdd_8u16u ownsAdd_8u16u nrxsAdd_16u ownsAdd_16u nrxsAdd_32u
  nrxsAdd_16s32s_I ownsAdd_16s32s_I nrxsAdd_16s32f ownsAdd_16s32f nrxsSub_16s32f ownsSub_16s32f)

list(LENGTH all_names count)
if(NOT count EQUAL 308)
  message(FATAL_ERROR "the naming rule gives ${count} names, the family has 308")
endif()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
