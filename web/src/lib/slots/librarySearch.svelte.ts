import { Lent } from '$lib/state/lent.svelte';

/** Builds the library sidebar if need be, opens it and focuses its search; lent by its slot. */
export const librarySearch = new Lent<() => void>('The library sidebar slot');
