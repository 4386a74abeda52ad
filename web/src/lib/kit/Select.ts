import { Select as SelectPrimitive } from 'bits-ui';

export const Select = SelectPrimitive.Root;
export { default as SelectTrigger } from './SelectTrigger.svelte';
export { default as SelectContent } from './SelectContent.svelte';
export { default as SelectItem } from './SelectItem.svelte';
export { default as SelectScrollUpButton } from './SelectScrollUpButton.svelte';
export { default as SelectScrollDownButton } from './SelectScrollDownButton.svelte';
