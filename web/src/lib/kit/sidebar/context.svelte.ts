import { getContext, setContext } from 'svelte';

export interface SidebarContext {
  readonly open: boolean;
  readonly state: 'expanded' | 'collapsed';
  setOpen(open: boolean): void;
  toggle(): void;
}

const KEY = Symbol('sidebar');

export const setSidebarContext = (context: SidebarContext) => setContext(KEY, context);
export const useSidebar = () => getContext<SidebarContext>(KEY);
