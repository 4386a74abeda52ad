import { Lent } from '$lib/state/lent.svelte';
import type { LibraryMutation } from './types';

/** The mounted sidebar's lists follow what its file actions did (duplicated, removed, renamed). */
export const libraryMutations = new Lent<(mutation: LibraryMutation) => void>('The library sidebar');
