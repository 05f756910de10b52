import { beforeEach, describe, expect, it, vi } from 'vitest';

import { resetShell, sentCommands, shellPostMessage } from '../test/shell.js';
import { fetchRujukanDetail } from './rujukan.js';

beforeEach(resetShell);

const reply = {
  metaData: { code: '200', message: 'OK' },
  response: {
    rujukan: {
      noKunjungan: '0301U0011226P000001',
      tglKunjungan: '2026-11-30',
      provPerujuk: { kode: '0301U001', nama: 'PUSKESMAS SULVAKI' },
      diagnosa: { kode: 'I10', nama: 'Essential hypertension' },
      peserta: { mr: { noTelepon: '' }, noTelepon: '081200001111' },
    },
  },
};

// Answers each search_rujukan_bpjs call from `answers`, one after the other.
function searches(...answers) {
  shellPostMessage().mockImplementation(async () => {
    const next = answers.shift();
    if (next instanceof Error) throw next;
    return next;
  });
}
const searched = () => sentCommands().map(({ cmd, args }) => [cmd, args.identifier, args.jenisFaskes]);

describe('fetchRujukanDetail', () => {
  it('reads the referral of the first search', async () => {
    searches(reply);
    expect(await fetchRujukanDetail('REF', '0001', false, '2026-12-14')).toEqual({
      noRujukan: '0301U0011226P000001',
      tglRujukan: '2026-11-30',
      ppkRujukan: '0301U001',
      diagAwal: 'I10',
      namaDiagAwal: 'Essential hypertension',
      asalRujukan: '1',
      noTelepon: '081200001111',
    });
    expect(searched()).toEqual([['search_rujukan_bpjs', 'REF', '1']]);
  });

  it.each([
    ['the card after the reference', [new Error('201: x'), reply], true, [['REF', '2'], ['0001', '2']]],
    [
      'the other facility type after the card',
      [new Error('201: x'), new Error('201: y'), reply],
      true,
      [['REF', '2'], ['0001', '2'], ['REF', '1']],
    ],
  ])('tries %s', async (_, answers, found, calls) => {
    searches(...answers);
    const detail = await fetchRujukanDetail('REF', '0001', true);
    expect(Boolean(detail)).toBe(found);
    expect(searched().map(([, id, kind]) => [id, kind])).toEqual(calls);
  });

  it('gives none after three failures, and does not retry without a card', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    searches(new Error('a'), new Error('b'), new Error('c'));
    expect(await fetchRujukanDetail('REF', '0001')).toBeNull();
    expect(warn).toHaveBeenCalledWith('[BPJS-HELPER] Gagal mengambil data rujukan BPJS:', 'c');
    resetShell();
    searches(new Error('a'));
    expect(await fetchRujukanDetail('REF', '')).toBeNull();
    expect(searched()).toHaveLength(1);
  });

  it.each([
    ['a hospital referrer and the fallbacks', { response: { provPerujuk: { nama: 'RS Sehat' } } }, {
      noRujukan: 'REF', tglRujukan: '2026-12-14', ppkRujukan: '', diagAwal: '', namaDiagAwal: '', asalRujukan: '2', noTelepon: '',
    }],
    ['a referral at the top level', { rujukan: { noKunjungan: 'TOP', peserta: { mr: { noTelepon: '0811' } } } }, {
      noRujukan: 'TOP', tglRujukan: '2026-12-14', ppkRujukan: '', diagAwal: '', namaDiagAwal: '', asalRujukan: '1', noTelepon: '0811',
    }],
    ['no referral at all', { metaData: { code: '200' } }, null],
  ])('reads %s', async (_, answer, expected) => {
    searches(answer);
    expect(await fetchRujukanDetail('REF', '0001', false, '2026-12-14')).toEqual(expected);
  });

  it('asks nothing without a reference', async () => {
    expect(await fetchRujukanDetail('', '0001')).toBeNull();
    expect(sentCommands()).toEqual([]);
  });
});
