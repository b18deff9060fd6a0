// The generated sources of the encoder, one function per file (or pair of
// files that share their computation).
#ifndef QAST_TOOLS_GEN_AAC_TABLES_GENERATORS_H
#define QAST_TOOLS_GEN_AAC_TABLES_GENERATORS_H

#include <vector>

#include "tools/gen_aac_tables/SourceFile.h"
#include "tools/gen_aac_tables/StandardData.h"

namespace genaac {

// sfb_tables.cpp: the scale-factor band offsets of every rate.
SourceFile sfbTables(const StandardData& data);

// kbd_windows.cpp: the rising halves of the four KBD windows.
SourceFile kbdWindows();

// psy_partition_tables.cpp and psy_band_maps.cpp: the psychoacoustic
// partitions of every rate and their maps onto the scale-factor bands.
std::vector<SourceFile> psyTables(const StandardData& data);

// aac_huffman_tables.cpp: the twelve code tables of the encoder's Huffman
// contexts (scale-factor book and spectrum books 1 to 11 keyed by their
// packed index, sign bits included) and the scale-factor code table.
SourceFile huffmanTables(const StandardData& data);

// sbr_tables.cpp: the SBR Huffman books and QMF window, the fixed-point
// logarithms of the frequency tables and the QMF twiddles.
SourceFile sbrTables(const StandardData& data);

}  // namespace genaac

#endif
