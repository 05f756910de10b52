#include "printing/antrian_loket_ticket.h"

namespace kps::printing {

void to_json(common::Json& json, const AntrianLoketTicket& ticket) {
    json = common::Json::object();
    json["nomor_antrian"] = ticket.nomor_antrian;
    json["total_menunggu"] = ticket.total_menunggu;
    json["created_at"] = ticket.created_at;
    json["tanggal_format"] = ticket.tanggal_format;
    json["jam_format"] = ticket.jam_format;
}

TicketPrintData admission_ticket(const config::AppConfig& config, const std::string& nomor,
                                 common::ClockReading date_reading,
                                 common::ClockReading time_reading) {
    TicketPrintData ticket;
    ticket.nama_rs = config.hospital.name;
    ticket.alamat_rs = config.hospital.address;
    ticket.no_rawat = "ADMISI-" + nomor;
    ticket.no_reg = nomor;
    ticket.tgl_registrasi = common::local_text(date_reading, "%Y-%m-%d");
    ticket.jam_reg = common::local_text(time_reading, "%H:%M:%S");
    ticket.no_rkm_medis = "-";
    ticket.nm_pasien = "ANTRIAN LOKET ADMISI";
    ticket.poli = "LOKET PENDAFTARAN & ADMISI";
    ticket.dokter = "PETUGAS ADMISI";
    ticket.penjab = "LOKET FISIK";
    return ticket;
}

}  // namespace kps::printing
