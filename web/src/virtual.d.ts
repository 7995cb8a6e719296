// What build.mjs hands the bundle: the module's glue and the desktop's layout.
declare module 'vallorn:module' {
    const createVallornScheme: (options: { locateFile?: (file: string) => string }) => Promise<unknown>;
    export default createVallornScheme;
}
declare module 'vallorn:layout' {
    const layout: unknown;
    export default layout;
}
// The scheme file's MIME type and extension, as the desktop package registers them.
declare const VALLORN_FILE_TYPE: { mime: string; extension: string };
