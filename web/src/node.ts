// What the Node check (tests/web/compare.mjs) takes of the page: its wrapper
// of the library's C functions and its model of a scheme, the code the page runs.
export { SchemeLibrary } from './library';
export { Scheme } from './model';
