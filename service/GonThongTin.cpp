/*
 * Passes the snapshot's shown texts through ChuNgoai one field at a time and returns the result,
 * entering boss and hoSo only when they are present.
 */
#include "service/GonThongTin.h"

#include "core/ChuNgoai.h"

ThongTin gonThongTin(ThongTin tin) {
    tin.ten = ChuNgoai::ten(tin.ten);
    for (ThongTin::ThongBao& t : tin.thongBao) {
        t.noiDung = ChuNgoai::than(t.noiDung);
        t.luc = ChuNgoai::than(t.luc, lucToiDa);
    }
    if (tin.boss) {
        tin.boss->ten = ChuNgoai::ten(tin.boss->ten);
        tin.boss->moLuc = ChuNgoai::ten(tin.boss->moLuc, lucToiDa);
        tin.boss->dongLuc = ChuNgoai::ten(tin.boss->dongLuc, lucToiDa);
    }
    for (ThongTin::SuKien& s : tin.sapToi) {
        s.ten = ChuNgoai::ten(s.ten);
        s.luc = ChuNgoai::ten(s.luc, lucToiDa);
    }
    if (tin.hoSo) {
        // dangChoi can be absent even when hoSo is there, so it is tested before being
        // dereferenced.
        if (tin.hoSo->dangChoi) tin.hoSo->dangChoi = ChuNgoai::ten(*tin.hoSo->dangChoi);
        for (ThongTin::GameHoSo& g : tin.hoSo->theoGame) g.ten = ChuNgoai::ten(g.ten);
    }
    return tin;
}
