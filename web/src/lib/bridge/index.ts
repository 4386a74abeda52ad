export { invokeCommand, invokeForText, type CommandCall, type InvokeArgs, type InvokeOptions } from './invoke';
export type { CommandArgs, CommandName } from './commands.generated';
export { Channel } from './channel';
export { createTextChunkAssembler, type TextChunk, type TextChunkAssembler } from './chunks';
export { emitAppEvent, listenAppEvent, type AppEvent, type AppEventHandler, type Unlisten } from './events';
export { detectPlatform, currentOsType, platformInfo, type OsType } from './platform.svelte';
export { detectByFilename } from './language';
export { errorMessage } from './errors';
export * from './window';
