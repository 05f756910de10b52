// The content of one SEP page: what the check-in workflows (and the sample tool) know about an
// issued SEP, handed whole to the page writer. Texts are UTF-8 and drawn as stored unless the
// writer says otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace kps::pdf {

struct SepPrintData {
    std::string no_sep;            // SEP number: table value, barcode, file name
    std::string tgl_sep;           // SEP date, YYYY-MM-DD: table value, folder tree
    std::string no_kartu;          // participant's card number
    std::string no_rm;             // medical record number
    std::string nama_peserta;      // participant's name
    std::string tgl_lahir;         // date of birth, YYYY-MM-DD
    std::string no_telepon;        // participant's phone number
    std::string sub_spesialis;     // clinic or sub-specialty
    std::string dokter;            // doctor
    std::string faskes_perujuk;    // referring health facility
    std::string diagnosa_awal;     // initial diagnosis
    std::string catatan;           // note of the SEP
    std::string no_rawat;          // the hospital's visit number
    std::string no_reg;            // registration number of the visit
    std::string peserta;           // participant type
    std::string jns_rawat;         // care type: also chooses the care folder
    std::string jns_kunjungan;     // visit type
    std::string poli_perujuk;      // referring clinic
    std::string kls_hak;           // entitled class
    std::string kls_rawat;         // class of care
    std::string penjamin;          // guarantor
    std::uint32_t cetakan_ke = 0;  // print count
    std::string waktu_cetak;       // print time, ready to show
    std::string nama_rs;           // hospital name
    std::string kabupaten;         // the hospital's regency or city
    std::string tgl_ttd;           // date of the electronic signature
};

}  // namespace kps::pdf
