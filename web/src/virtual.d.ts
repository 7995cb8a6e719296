// What build.mjs hands the bundle: the module's glue and the desktop's layout.
declare module 'vallorn:module' {
    const createVallornScheme: (options: { locateFile?: (file: string) => string }) => Promise<unknown>;
    export default createVallornScheme;
}
declare module 'vallorn:layout' {
    const layout: unknown;
    export default layout;
}
