// Types of gen-commands.mjs for the page's own tests.
export declare const defaultTable: string;
export declare const defaultOutput: string;
export declare function commandTypes(table: unknown, source?: string): string;
export declare function generate(tablePath?: string, outputPath?: string): boolean;
