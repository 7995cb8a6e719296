// What a TypeScript user writes against the package's declarations: `tsc
// --noEmit` must take every line, and refuse each one marked @ts-expect-error.
import { catalogue, decode, encode, makeLink, readLink, SchemeError, version } from 'vallorn-scheme';
import type { Catalogue, Problem, Scheme, SchemeInput, WeaponRecord } from 'vallorn-scheme';

const startup: Uint8Array = encode({});
const scheme: Scheme = decode(startup);
scheme.options.TurnTime = '45';
scheme.options.SuperWeapons = true;
const bazooka: WeaponRecord = scheme.weapons.Bazooka;
bazooka.Ammo = 3;
const saved: Uint8Array = encode(scheme, startup);
const part: SchemeInput = { weapons: { Bazooka: { Ammo: 'Inf' } } };
const link: string = makeLink('https://page.example/', 'a.wsc', encode(part));
const shared: { name: string; bytes: Uint8Array } = readLink(link);
const known: Catalogue = catalogue();
export const seen: unknown[] = [];
const kinds: ('number' | 'code' | 'switch')[] = known.options.map((o) => o.kind);
const inf: number | undefined = known.fields.find((f) => f.extraItem)?.extraItem?.value;
try {
    decode(shared.bytes.subarray(0, 10));
} catch (e) {
    if (e instanceof SchemeError) {
        const problem: Problem = e.problem;
        const where: [number, string | null, number | null] = [e.position, e.option, e.slot];
        const said: string = e.message + e.reason;
        seen.push(problem, where, said);
    }
}
seen.push(version(), saved.length, kinds, inf);

// @ts-expect-error: a file's bytes, not its name
decode('match.wsc');
// @ts-expect-error: a list option takes its item as text
encode({ options: { TurnTime: 45 } });
// @ts-expect-error: a weapon record has no such field
encode({ weapons: { Bazooka: { Range: 3 } } });
// @ts-expect-error: the catalogue is read-only
known.options[0].id = 'TurnTime';
// @ts-expect-error: no such problem
seen.push(new SchemeError('TooShort', 'Short.').problem === 'Missing');
